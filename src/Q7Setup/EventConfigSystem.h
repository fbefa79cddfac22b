// The event records that are not tied to a camera image: the recorder's own system events, the
// schedule of notifications and the notifications sent to other systems per camera.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// Liveness check, boot and restart, disks, temperature, fans, upgrades, day and night, log
// space and the recording check: a switch or a threshold and an action for each.
class EventConfigSystem : public Q7Object {
public:
    // One time window of the recording check.
    class RecordCheckSchedule : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        uint8_t Day = 255;
        uint32_t BeginTime = 0;
        uint32_t EndTime = 0;
        uint16_t Interval = 0;

        static constexpr auto fields = std::tuple{
            record::field(&RecordCheckSchedule::Day, 1, u"Day"),
            record::field(&RecordCheckSchedule::BeginTime, 2, itemText::BeginTime),
            record::field(&RecordCheckSchedule::EndTime, 3, itemText::EndTime),
            record::field(&RecordCheckSchedule::Interval, 4, u"Interval"),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool CheckSystemAlive = false;
    uint16_t SystemAliveCheckInterval = 0;
    EventConfigActionToTake SystemAliveAction;
    EventConfigActionToTake PanicRecordAction;
    EventConfigActionToTake SystemBootUpAction;
    EventConfigActionToTake SystemRestartAction;
    bool CheckAlarmInBad = false;
    std::vector<uint16_t> AlarmInCheckInterval;
    EventConfigActionToTake AlarmInBadAction;
    uint8_t DiskAlmostFullPercent = 50;
    EventConfigActionToTake DiskAlmostFullAction;
    EventConfigActionToTake DiskFullAction;
    uint8_t DiskBadPercent = 50;
    EventConfigActionToTake DiskBadAction;
    uint8_t TemperatureType = 0;
    uint8_t DiskTemperature = 50;
    EventConfigActionToTake DiskTemperatureAction;
    EventConfigActionToTake DiskSmartAction;
    EventConfigActionToTake DiskConfigChangeAction;
    bool CheckFanError = false;
    EventConfigActionToTake FanErrorAction;
    bool CheckDiskInOut = false;
    EventConfigActionToTake DiskInOutAction;
    bool RecordCheckScheduleOn = false;
    std::vector<Morv::EventConfigSystem::RecordCheckSchedule> RecordCheckSchedule;
    EventConfigActionToTake RecordCheckAction;
    EventConfigActionToTake EstaIscsiDisconntAction;
    EventConfigActionToTake UpgradeFoundAction;
    EventConfigActionToTake UpgradeSuccessAction;
    EventConfigActionToTake UpgradeFailAction;
    EventConfigActionToTake DayAction;
    EventConfigActionToTake NightAction;
    uint8_t LogAlmostFullPercent = 0;
    EventConfigActionToTake LogAlmostFullAction;

    // Written and read in this order, not in key order, as the stored forms have it.
    // Absent items, the lists too, leave their members as they are.
    using S = EventConfigSystem;
    static constexpr auto fields = std::tuple{
        record::field(&S::CheckSystemAlive, 24, u"CheckSystemAlive"),
        record::field(&S::SystemAliveCheckInterval, 1, u"SystemAliveCheckInterval"),
        record::field(&S::SystemAliveAction, 2, u"SystemAliveAction"),
        record::field(&S::PanicRecordAction, 3, u"PanicRecordAction"),
        record::field(&S::SystemBootUpAction, 4, u"SystemBootUpAction"),
        record::field(&S::SystemRestartAction, 5, u"SystemRestartAction"),
        setup::emptyInTree(record::row(&S::AlarmInCheckInterval, 8, u"AlarmInCheckInterval").keepWhenAbsent()),
        setup::list(&S::RecordCheckSchedule, 6, u"RecordCheckSchedule"),
        record::field(&S::RecordCheckAction, 7, u"RecordCheckAction"),
        record::field(&S::CheckAlarmInBad, 25, u"CheckAlarmInBad"),
        record::field(&S::AlarmInBadAction, 9, u"AlarmInBadAction"),
        record::field(&S::DiskAlmostFullPercent, 10, u"DiskAlmostFullPercent"),
        record::field(&S::DiskAlmostFullAction, 11, u"DiskAlmostFullAction"),
        record::field(&S::DiskFullAction, 12, u"DiskFullAction"),
        record::field(&S::DiskBadPercent, 13, u"DiskBadPercent"),
        record::field(&S::DiskBadAction, 14, u"DiskBadAction"),
        record::field(&S::TemperatureType, 15, u"TemperatureType"),
        record::field(&S::DiskTemperature, 16, u"DiskTemperature"),
        record::field(&S::DiskSmartAction, 17, u"DiskSmartAction"),
        record::field(&S::DiskConfigChangeAction, 18, u"DiskConfigChangeAction"),
        record::field(&S::CheckFanError, 27, u"CheckFanError"),
        record::field(&S::FanErrorAction, 19, u"FanErrorAction"),
        record::field(&S::CheckDiskInOut, 26, u"CheckDiskInOut"),
        record::field(&S::DiskInOutAction, 20, u"DiskInOutAction"),
        record::field(&S::EstaIscsiDisconntAction, 21, u"EstaIscsiDisconntAction"),
        record::field(&S::RecordCheckScheduleOn, 22, u"RecordCheckScheduleOn"),
        record::field(&S::DiskTemperatureAction, 23, u"DiskTemperatureAction"),
        record::field(&S::UpgradeFoundAction, 28, u"UpgradeFoundAction"),
        record::field(&S::UpgradeSuccessAction, 29, u"UpgradeSuccessAction"),
        record::field(&S::UpgradeFailAction, 30, u"UpgradeFailAction"),
        record::field(&S::DayAction, 31, u"DayAction"),
        record::field(&S::NightAction, 32, u"NightAction"),
        record::field(&S::LogAlmostFullPercent, 33, u"LogAlmostFullPercent"),
        record::field(&S::LogAlmostFullAction, 34, u"LogAlmostFullAction"),
    };
};

class EventConfigNotificationSchedule : public Q7Object {
public:
    // A time span on one day with what to do within it.
    class ScheduleItem : public GeneralScheduleItem {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        EventConfigActionToTake Action;
        std::vector<int16_t> AudioAlarmForCamera;

        // Before the day and times; the action has no name of its own.
        static constexpr auto fields = std::tuple{
            record::field(&ScheduleItem::Action, 1, u""),
            setup::emptyInTree(
                record::row(&ScheduleItem::AudioAlarmForCamera, 2, u"AudioAlarmForCamera").keepWhenAbsent()),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<ScheduleItem> items;

    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigNotificationSchedule::items, 1, u"NotificationScheduleItem"),
    };
};

// One set of targets of a notification.
class EventConfigThirdPartyNotificationItem : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t type = 0;
    std::vector<Q7String> IPList;
    std::vector<uint16_t> PortList;

    static constexpr auto fields = std::tuple{
        record::field(&EventConfigThirdPartyNotificationItem::type, 1, u"type"),
        setup::list(&EventConfigThirdPartyNotificationItem::IPList, 2, u"IPList"),
        setup::emptyInTree(record::row(&EventConfigThirdPartyNotificationItem::PortList, 3, u"PortList").keepWhenAbsent()),
    };
};

// The notifications of one camera, by number, stored as the numbers and then the items in
// ascending order; nothing when there are none, in either archive kind. Reading replaces the
// map; a number stored twice keeps its first item.
class EventConfigThirdPartyNotificationPerCamera : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::map<int32_t, EventConfigThirdPartyNotificationItem> items;

    static constexpr auto fields = std::tuple{
        setup::table(&EventConfigThirdPartyNotificationPerCamera::items, 1, u"NotificationItemKeys", 2,
                     u"NotificationItemValues")
            .keepingFirst()
            .pairingUnequal(),
    };
};

// One element per camera.
class EventConfigThirdPartyNotification : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<EventConfigThirdPartyNotificationPerCamera> items;

    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigThirdPartyNotification::items, 1, u"Notifications"),
    };
};

}  // namespace Morv
