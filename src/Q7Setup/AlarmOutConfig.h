// The alarm-output category of a configuration set: the outputs and the schedules that drive
// them. Every item is always stored, whatever sub-category list is bound.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// One alarm output. A stored output without a dwell time of its own reads as -1.
class AlarmOutConfigAlarmOutItem : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    Q7String Title;
    // A new output, also one added while a longer list is read, is of type 0 and trait 0
    // until a stored element says otherwise.
    uint8_t Type = 0;
    uint8_t Trait = 0;
    int32_t ItemDwellTime = -1;

    static constexpr auto fields = std::tuple{
        record::field(&AlarmOutConfigAlarmOutItem::Type, 1, u"Type"),
        record::field(&AlarmOutConfigAlarmOutItem::Title, 2, u"Title"),
        record::field(&AlarmOutConfigAlarmOutItem::Use, 3, u"Use"),
        record::field(&AlarmOutConfigAlarmOutItem::Trait, 4, u"Trait"),
        record::row(&AlarmOutConfigAlarmOutItem::ItemDwellTime, 5, u"ItemDwellTime").absentAs(-1),
    };
};

// A time span on one day in which an output of a camera acts in a given mode; its own items
// come before the day and times.
class AlarmOutConfigScheduleItem : public GeneralScheduleItem {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint32_t Camera = 0;
    uint8_t Mode = 0;

    static constexpr auto fields = std::tuple{
        record::field(&AlarmOutConfigScheduleItem::Camera, 1, u"Camera"),
        record::field(&AlarmOutConfigScheduleItem::Mode, 2, u"Mode"),
    };
};

class AlarmOutConfig : public Q7Object, public BaseConfig {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t DwellTime = 0;
    std::vector<AlarmOutConfigAlarmOutItem> AlarmOutList;
    std::vector<AlarmOutConfigScheduleItem> ScheduleList;

    // The outputs are stored before the schedules, although their key is the higher one.
    static constexpr auto fields = std::tuple{
        record::field(&AlarmOutConfig::DwellTime, 1, u"DwellTime"),
        setup::list(&AlarmOutConfig::AlarmOutList, 3, u"AlarmOutList"),
        setup::list(&AlarmOutConfig::ScheduleList, 2, u"ScheduleList"),
    };
};

}  // namespace Morv
