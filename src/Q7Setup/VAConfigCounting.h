// The counting, heat-map and queue rules of the video-analytics record: people counting along
// a line, heat maps of zones, queues with waiting-time limits and queue congestion.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7ChannelSet.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/VAConfigLists.h"

namespace Morv {

// A people counting rule along a line. The geometry up to key 8 keeps its present value when its
// key is absent, so reading into an item already in use can mix old and new settings, while a
// newly made item falls back to the initial values below.
class VAConfigPeopleCountingItem : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    Q7RectangleF32 HeadPosition;
    Q7PolygonF32 AllArea;
    Q7LineF32 MajorAxis;
    // A new item read from an archive without key 5 stays at 0.6, because a plain field leaves the
    // member alone when absent.
    float AxisAspectRatio = 0.6f;
    Q7LineF32 CrossingLine;
    Q7PointF32 PointIn;
    Q7PointF32 PointOut;
    // Its row has no absentAs, so a missing key 9 reads as 0, the same as the initial value. A
    // different initial value would need absentAs as well.
    uint8_t TriggerEvent = 0;
    // The -1 stands here and in absentAs(-1) below, and the two must agree; without absentAs an
    // older item would read as 0 instead of -1.
    int32_t MaxPeople = -1;
    uint8_t ChannelType = 0;
    Q7ChannelSet MemberChannels;
    uint8_t Confidence = 0;
    uint8_t DetectionType = 0;

    // The rule's settings from key 9 on came later: an item stored without them reads their
    // defaults, whatever it held.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigPeopleCountingItem::Use, 1, u"Use"),
        record::field(&VAConfigPeopleCountingItem::HeadPosition, 2, u"HeadPosition"),
        record::field(&VAConfigPeopleCountingItem::AllArea, 3, u"AllArea"),
        record::field(&VAConfigPeopleCountingItem::MajorAxis, 4, u"MajorAxis"),
        record::field(&VAConfigPeopleCountingItem::AxisAspectRatio, 5, u"AxisAspectRatio"),
        record::field(&VAConfigPeopleCountingItem::CrossingLine, 6, u"CrossingLine"),
        record::field(&VAConfigPeopleCountingItem::PointIn, 7, u"PointIn"),
        record::field(&VAConfigPeopleCountingItem::PointOut, 8, u"PointOut"),
        record::row(&VAConfigPeopleCountingItem::TriggerEvent, 9, u"TriggerEvent"),
        record::row(&VAConfigPeopleCountingItem::MaxPeople, 10, u"MaxPeople").absentAs(-1),
        record::row(&VAConfigPeopleCountingItem::ChannelType, 11, u"ChannelType"),
        record::row(&VAConfigPeopleCountingItem::MemberChannels, 12, u"MemberChannels"),
        record::row(&VAConfigPeopleCountingItem::Confidence, 13, u"Confidence"),
        record::row(&VAConfigPeopleCountingItem::DetectionType, 14, u"DetectionType"),
    };
};

// A heat-map rule over a list of zones. Absent items are treated in three ways here: the zones
// become empty, RecordDuration becomes 1, and the others keep what they held.
class VAConfigHeatMapItem : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    // An empty list is not written at all, which works only because reading clears the list first.
    // Without that clearing, an item saved with no zones would leave the old zones of the target
    // in place.
    std::vector<Q7PolygonF32> Zone;
    uint16_t Cooldown = 0;
    bool UseIgnoreTime = false;
    // Both ends of the ignore time are stored even while UseIgnoreTime is false, so switching it
    // off does not lose them.
    uint32_t IgnoreTimeBegin = 0;
    uint32_t IgnoreTimeEnd = 0;
    // Starts at 1 and also reads as 1 when key 10 is absent, whatever the item held before; change
    // both places together.
    uint16_t RecordDuration = 1;
    // Kept when key 11 is absent, unlike the people counting item's Confidence, which is reset to
    // 0 in that case.
    uint8_t Confidence = 0;

    // Keys 3 to 5 are not used.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigHeatMapItem::Use, 1, u"Use"),
        va::list<va::Empty::Omitted, va::Reading::ClearedFirst>(&VAConfigHeatMapItem::Zone, 2, u"Zone"),
        record::field(&VAConfigHeatMapItem::Cooldown, 6, u"Cooldown"),
        record::field(&VAConfigHeatMapItem::UseIgnoreTime, 7, u"UseIgnoreTime"),
        record::field(&VAConfigHeatMapItem::IgnoreTimeBegin, 8, u"IgnoreTimeBegin"),
        record::field(&VAConfigHeatMapItem::IgnoreTimeEnd, 9, u"IgnoreTimeEnd"),
        record::row(&VAConfigHeatMapItem::RecordDuration, 10, u"RecordDuration").absentAs(1),
        record::field(&VAConfigHeatMapItem::Confidence, 11, u"Confidence"),
    };
};

// One queue zone with its waiting-time and people limits.
class VAConfigQueueManagementZoneInfo : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7PolygonF32 Zone;
    // The flag is stored apart from its limit, so a limit of 0 is an ordinary number and not the
    // sign for "off".
    bool UseMaxWaitTime = false;
    float MaxWaitTime = 0.0f;
    bool UseMaxPeople = false;
    int32_t MaxPeople = 0;
    Q7LineF32 MajorAxis;
    // Starts at 0, not at the 0.6 of the people counting rule.
    float AxisAspectRatio = 0.0f;
    Q7String Name;

    // The tuple sets the stored order, not the member declarations: both limits (keys 2 and 3)
    // come before their flags (4 and 5). Members can be moved without changing the format, but
    // keys cannot be renumbered.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigQueueManagementZoneInfo::Zone, 1, u"Zone"),
        record::field(&VAConfigQueueManagementZoneInfo::MaxWaitTime, 2, u"MaxWaitTime"),
        record::field(&VAConfigQueueManagementZoneInfo::MaxPeople, 3, u"MaxPeople"),
        record::field(&VAConfigQueueManagementZoneInfo::UseMaxWaitTime, 4, u"UseMaxWaitTime"),
        record::field(&VAConfigQueueManagementZoneInfo::UseMaxPeople, 5, u"UseMaxPeople"),
        record::field(&VAConfigQueueManagementZoneInfo::MajorAxis, 6, u"MajorAxis"),
        record::field(&VAConfigQueueManagementZoneInfo::AxisAspectRatio, 7, u"AxisAspectRatio"),
        record::field(&VAConfigQueueManagementZoneInfo::Name, 8, u"Name"),
    };
};

// A queue rule whose zones each carry their own limits, while the ignore time and head position
// apply to the item as a whole.
class VAConfigQueueManagementItem : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    // An item stored without key 7 reads as mode 0, even into an object that held another mode.
    uint8_t Mode = 0;
    // Omitted when empty and cleared before reading, so a missing key 2 means no zones.
    std::vector<VAConfigQueueManagementZoneInfo> ZoneInfo;
    float IgnoreTime = 0.0f;
    Q7RectangleF32 HeadPosition;

    // Keys 3 to 5 are not used; Mode came after the ignore time.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigQueueManagementItem::Use, 1, u"Use"),
        va::list<va::Empty::Omitted, va::Reading::ClearedFirst>(&VAConfigQueueManagementItem::ZoneInfo, 2,
                                                                  u"ZoneInfo"),
        record::field(&VAConfigQueueManagementItem::IgnoreTime, 6, u"IgnoreTime"),
        record::row(&VAConfigQueueManagementItem::Mode, 7, u"Mode"),
        record::field(&VAConfigQueueManagementItem::HeadPosition, 8, u"HeadPosition"),
    };
};

// A queue congestion rule built on the common zone rule, adding two congestion levels and a
// confidence.
class VAConfigQueueMonitoringItem : public va::ZoneRule {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // This level and the two members after it keep their value when their keys are absent.
    int32_t MidCongestion = 0;
    int32_t HighCongestion = 0;
    uint8_t Confidence = 0;

    // The leading rows are joined in front, so they are handled before this class's own. Own keys
    // start at 4 and must not repeat a key used in leadingFields.
    static constexpr auto fields = std::tuple_cat(leadingFields, std::tuple{
        record::field(&VAConfigQueueMonitoringItem::MidCongestion, 4, u"MidCongestion"),
        record::field(&VAConfigQueueMonitoringItem::HighCongestion, 5, u"HighCongestion"),
        record::field(&VAConfigQueueMonitoringItem::Confidence, 6, u"Confidence"),
    });
};

using VAConfigPeopleCounting = va::Section<VAConfigPeopleCountingItem>;
using VAConfigHeatMap = va::Section<VAConfigHeatMapItem>;
using VAConfigQueueManagement = va::Section<VAConfigQueueManagementItem>;
using VAConfigQueueMonitoring = va::Section<VAConfigQueueMonitoringItem>;

}  // namespace Morv
