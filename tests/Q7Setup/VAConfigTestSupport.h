// Stored forms of the video-analytics records, laid out item by item from their tables with the
// archive's own primitives; the shapes, texts and channel sets inside are the foundation's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "EventConfigTestSupport.h"
#include "Q7Foundation/Q7ChannelSet.h"
#include "Q7Foundation/Q7Shape.h"

namespace Morv::testing {

inline Q7PolygonF32 triangle(float shift) {
    return Q7PolygonF32({{0.1f + shift, 0.1f}, {0.5f + shift, 0.9f}, {0.9f, 0.1f + shift}});
}

inline Q7LineF32 lineOf(float x1, float y1, float x2, float y2) {
    return Q7LineF32(Q7PointF32(x1, y1), Q7PointF32(x2, y2));
}

inline Q7RectangleF32 rectangleOf(float l, float t, float r, float b) {
    return Q7RectangleF32(Q7PointF32(l, t), Q7PointF32(r, b));
}

inline Q7ChannelSet channelsOf(std::vector<int32_t> channels) {
    Q7ChannelSet set;
    for (int32_t c : channels) set.insert(c);
    return set;
}

// The section form of the "Item" sections: the items at key 1 in the list form.
inline Fill itemSection(const std::vector<Fill>& items) {
    // The lambda holds its own copy of the items, since the fill runs after this call has returned
    // and callers pass temporaries. An empty vector still reaches list, unlike in namedSection.
    return [items](Q7Archive& a) { list(a, 1, u"Item", items); };
}

// The named sections: the rules at key 1 under the section's list name, nothing when none.
inline Fill namedSection(const char16_t* name, const std::vector<Fill>& rules) {
    // The rules are copied but the name is captured as a pointer, so its text must outlive the
    // fill; a string literal does.
    return [name, rules](Q7Archive& a) {
        if (!rules.empty()) list(a, 1, name, rules);
    };
}

// A list of shapes (or other foundation objects) in the list form.
template <typename T>
void objectList(Q7Archive& a, uint8_t key, const char16_t* name, const std::vector<T>& elements) {
    // Wraps each element's archive method in a fill. The captured copy is const inside the lambda,
    // so T needs an archive method callable on a const object. An empty vector still reaches list;
    // a caller that wants the key left out checks first, as heatMapItem does.
    std::vector<Fill> fills;
    for (const T& e : elements) fills.push_back([e](Q7Archive& x) { e.archive(x); });
    list(a, key, name, fills);
}

// ---- Counting, heat map and queues ----

struct PeopleCounting {
    bool use = false;
    Q7RectangleF32 head;
    Q7PolygonF32 area;
    Q7LineF32 axis;
    float ratio = 0.6f;
    Q7LineF32 crossing;
    Q7PointF32 in;
    Q7PointF32 out;
    uint8_t trigger = 0;
    int32_t maxPeople = -1;
    uint8_t channelType = 0;
    Q7ChannelSet members;
    uint8_t confidence = 0;
    uint8_t detectionType = 0;
};

// Keys 1 to 8, and the later keys 9 to 14 unless left out.
inline Fill peopleCountingItem(const PeopleCounting& p, bool withLaterKeys = true) {
    return [p, withLaterKeys](Q7Archive& a) {
        a.write<bool>(1, p.use, u"Use");
        a.writeObject(2, p.head, u"HeadPosition");
        a.writeObject(3, p.area, u"AllArea");
        a.writeObject(4, p.axis, u"MajorAxis");
        a.write<float>(5, p.ratio, u"AxisAspectRatio");
        a.writeObject(6, p.crossing, u"CrossingLine");
        a.writeObject(7, p.in, u"PointIn");
        a.writeObject(8, p.out, u"PointOut");
        // Stops before key 9, so the six later keys are absent, which is not the same as stored
        // zeros: a reader has to apply its rule for missing keys.
        if (!withLaterKeys) return;
        a.write<uint8_t>(9, p.trigger, u"TriggerEvent");
        a.write<int32_t>(10, p.maxPeople, u"MaxPeople");
        a.write<uint8_t>(11, p.channelType, u"ChannelType");
        a.writeObject(12, p.members, u"MemberChannels");
        a.write<uint8_t>(13, p.confidence, u"Confidence");
        a.write<uint8_t>(14, p.detectionType, u"DetectionType");
    };
}

struct HeatMap {
    bool use = false;
    std::vector<Q7PolygonF32> zones;
    uint16_t cooldown = 0;
    bool useIgnoreTime = false;
    uint32_t begin = 0;
    uint32_t end = 0;
    uint16_t recordDuration = 1;
    uint8_t confidence = 0;
};

// The keys run 1, 2 and then 6 to 11. Key 10 can be left out by itself while key 11 still follows,
// so a missing duration can be told from a stored one.
inline Fill heatMapItem(const HeatMap& h, bool withRecordDuration = true) {
    return [h, withRecordDuration](Q7Archive& a) {
        a.write<bool>(1, h.use, u"Use");
        if (!h.zones.empty()) objectList(a, 2, u"Zone", h.zones);
        a.write<uint16_t>(6, h.cooldown, u"Cooldown");
        a.write<bool>(7, h.useIgnoreTime, u"UseIgnoreTime");
        a.write<uint32_t>(8, h.begin, u"IgnoreTimeBegin");
        a.write<uint32_t>(9, h.end, u"IgnoreTimeEnd");
        if (withRecordDuration) a.write<uint16_t>(10, h.recordDuration, u"RecordDuration");
        a.write<uint8_t>(11, h.confidence, u"Confidence");
    };
}

// The name is a bare pointer, so its text must outlive the zone and the fills that copy it; string
// literals meet this.
struct QueueZone {
    Q7PolygonF32 zone;
    float maxWait = 0.0f;
    int32_t maxPeople = 0;
    bool useMaxWait = false;
    bool useMaxPeople = false;
    Q7LineF32 axis;
    float ratio = 0.0f;
    const char16_t* name = u"";
};

inline Fill queueZoneItems(const QueueZone& z) {
    return [z](Q7Archive& a) {
        a.writeObject(1, z.zone, u"Zone");
        a.write<float>(2, z.maxWait, u"MaxWaitTime");
        a.write<int32_t>(3, z.maxPeople, u"MaxPeople");
        a.write<bool>(4, z.useMaxWait, u"UseMaxWaitTime");
        a.write<bool>(5, z.useMaxPeople, u"UseMaxPeople");
        a.writeObject(6, z.axis, u"MajorAxis");
        a.write<float>(7, z.ratio, u"AxisAspectRatio");
        writeText(a, 8, z.name, u"Name");
    };
}

struct QueueManagement {
    bool use = false;
    uint8_t mode = 0;
    std::vector<QueueZone> zones;
    float ignoreTime = 0.0f;
    Q7RectangleF32 head;
};

// Keys 1, 2, 6, 7, 8 in that order; key 7 may be left out.
inline Fill queueManagementItem(const QueueManagement& q, bool withMode = true) {
    return [q, withMode](Q7Archive& a) {
        a.write<bool>(1, q.use, u"Use");
        // The zone fills are made when the outer fill runs, from its own copy of q, so the
        // caller's record may be gone by then.
        std::vector<Fill> zones;
        for (const auto& z : q.zones) zones.push_back(queueZoneItems(z));
        // Without zones key 2 is left out instead of being written as an empty list.
        if (!zones.empty()) list(a, 2, u"ZoneInfo", zones);
        a.write<float>(6, q.ignoreTime, u"IgnoreTime");
        if (withMode) a.write<uint8_t>(7, q.mode, u"Mode");
        a.writeObject(8, q.head, u"HeadPosition");
    };
}

// A named polygon zone: key 1 "Zone", key 2 "Name".
struct NamedZone {
    Q7PolygonF32 polygon;
    const char16_t* name = u"";
};

// The stored side of one zone. setZones builds the member side from the same NamedZone, so both
// halves of a comparison come from one source.
inline Fill zoneItems(const NamedZone& z) {
    return [z](Q7Archive& a) {
        a.writeObject(1, z.polygon, u"Zone");
        writeText(a, 2, z.name, u"Name");
    };
}

// Writes straight into the archive instead of returning a fill, so it can stand between a rule's
// other writes. With no zones list is not called, and the key is absent in a tree archive too.
inline void zoneList(Q7Archive& a, uint8_t key, const std::vector<NamedZone>& zones) {
    std::vector<Fill> fills;
    for (const auto& z : zones) fills.push_back(zoneItems(z));
    if (!fills.empty()) list(a, key, u"ZoneInfo", fills);
}

// Clears first, so the target ends with exactly the given zones in the given order, and an empty
// vector leaves it empty.
inline void setZones(std::vector<GeneralZoneInfo>& target, const std::vector<NamedZone>& zones) {
    target.clear();
    for (const auto& z : zones) {
        GeneralZoneInfo info;
        info.Zone = z.polygon;
        info.Name = z.name;
        target.push_back(info);
    }
}

struct QueueMonitoring {
    bool use = false;
    uint8_t trigger = 0;
    std::vector<NamedZone> zones;
    int32_t mid = 0;
    int32_t high = 0;
    uint8_t confidence = 0;
};

// With no zones the stored keys are 1, 2, 4, 5 and 6.
inline Fill queueMonitoringItem(const QueueMonitoring& q) {
    return [q](Q7Archive& a) {
        a.write<bool>(1, q.use, u"Use");
        a.write<uint8_t>(2, q.trigger, u"TriggerEvent");
        zoneList(a, 3, q.zones);
        a.write<int32_t>(4, q.mid, u"MidCongestion");
        a.write<int32_t>(5, q.high, u"HighCongestion");
        a.write<uint8_t>(6, q.confidence, u"Confidence");
    };
}

// ---- Crowd, social distance and mask rules ----

template <typename Item>
Item zoneRuleOf(bool use, uint8_t trigger, const std::vector<NamedZone>& zones) {
    // Item must have Use, TriggerEvent and ZoneInfo. Members particular to one rule keep their
    // defaults; the test sets them and passes the same values to the matching items function.
    Item item;
    item.Use = use;
    item.TriggerEvent = trigger;
    setZones(item.ZoneInfo, zones);
    return item;
}

// Keys 1 to 3, then the rule's own three items.
inline Fill zoneRuleItem(bool use, uint8_t trigger, const std::vector<NamedZone>& zones, const Fill& own) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint8_t>(2, trigger, u"TriggerEvent");
        zoneList(a, 3, zones);
        // Runs after the shared keys, so own has to start at key 4 and must not write keys 1 to 3
        // again.
        own(a);
    };
}

// MinStayTime may be left out.
inline Fill crowdItems(uint8_t confidence, int32_t maxPeople, std::optional<int16_t> minStay) {
    // std::nullopt leaves key 6 out, while a given value is stored as a signed 16-bit number: -1
    // is written as a value and differs from no key.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(4, confidence, u"Confidence");
        a.write<int32_t>(5, maxPeople, u"MaxPeople");
        if (minStay) a.write<int16_t>(6, *minStay, u"MinStayTime");
    };
}

// The arguments follow the keys 4, 5 and 6. Sensitivity and interval are both int32_t, so the
// compiler will not notice them swapped at a call.
inline Fill socialDistanceItems(int32_t sensitivity, uint8_t confidence, int32_t interval) {
    return [=](Q7Archive& a) {
        a.write<int32_t>(4, sensitivity, u"Sensitivity");
        a.write<uint8_t>(5, confidence, u"Confidence");
        a.write<int32_t>(6, interval, u"IgnoreInterval");
    };
}

// Goes from key 5 to key 7: the interval that socialDistanceItems stores at key 6 is at key 7
// here.
inline Fill maskRuleItems(uint8_t condition, uint8_t confidence, int32_t interval) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(4, condition, u"Condition");
        a.write<uint8_t>(5, confidence, u"Confidence");
        a.write<int32_t>(7, interval, u"IgnoreInterval");
    };
}

// ---- Detection rules ----

struct Rule {
    bool use = false;
    uint8_t trigger = 0;
    uint32_t confidence = 0;
    int32_t interval = -1;
    uint16_t highlight = 0;
};

// The interval goes into the nested condition member, although detectionRule stores it flat at key
// 5 beside the others. The geometry is left for the caller to add.
template <typename Item>
Item detectionRuleOf(const Rule& r) {
    Item item;
    item.Use = r.use;
    item.TriggerEvent = r.trigger;
    item.Confidence = r.confidence;
    item.condition.IgnoreInterval = r.interval;
    item.HighlightOption = r.highlight;
    return item;
}

// Keys 1 and 2, the geometry at key 3 (written by geometry), then keys 4 to 6.
inline Fill detectionRule(const Rule& r, const Fill& geometry) {
    return [r, geometry](Q7Archive& a) {
        a.write<bool>(1, r.use, u"Use");
        a.write<uint8_t>(2, r.trigger, u"TriggerEvent");
        // The geometry fill must itself write at key 3, as the fills from zonesAt3 and linesAt3
        // do.
        geometry(a);
        a.write<uint32_t>(4, r.confidence, u"Confidence");
        a.write<int32_t>(5, r.interval, u"IgnoreInterval");
        a.write<uint16_t>(6, r.highlight, u"HighlightOption");
    };
}

// Zones at key 3 named "Zone", nothing when there are none.
inline Fill zonesAt3(const std::vector<Fill>& zones) {
    return [zones](Q7Archive& a) {
        if (!zones.empty()) list(a, 3, u"Zone", zones);
    };
}

// Lines at key 3 named "Line", an empty array element in a tree archive when there are none.
inline Fill linesAt3(const std::vector<Fill>& lines) {
    // There is no check for an empty vector, unlike in zonesAt3: list has to run for the tree
    // archive to get its empty element.
    return [lines](Q7Archive& a) { list(a, 3, u"Line", lines); };
}

inline Fill intrusionZoneItems(const VaZone& z, uint8_t direction) {
    return vaZoneItems(z, [direction](Q7Archive& a) { a.write<uint8_t>(80, direction, u"Direction"); });
}

// Key 80 holds the type here but the direction in intrusionZoneItems, so its meaning depends on
// the rule that owns the zone.
inline Fill loiteringZoneItems(const VaZone& z, uint8_t type, uint32_t minTime) {
    return vaZoneItems(z, [type, minTime](Q7Archive& a) {
        a.write<uint8_t>(80, type, u"Type");
        a.write<uint32_t>(81, minTime, u"MinTime");
    });
}

struct CrossingLine {
    Q7LineF32 line;
    const char16_t* name = u"";
    int32_t id = -1;
    uint32_t classification = 0;
    uint8_t direction = 0;
    uint8_t boxBase = 0;
};

// The six keys are written without conditions, so defaults such as the id -1 and the empty name
// are stored explicitly.
inline Fill crossingLineItems(const CrossingLine& l) {
    return [l](Q7Archive& a) {
        a.writeObject(1, l.line, u"Line");
        writeText(a, 2, l.name, u"Name");
        a.write<int32_t>(3, l.id, u"Id");
        a.write<uint32_t>(4, l.classification, u"Classification");
        a.write<uint8_t>(5, l.direction, u"Direction");
        a.write<uint8_t>(6, l.boxBase, u"BoxBaseType");
    };
}

}  // namespace Morv::testing
