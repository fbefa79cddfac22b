// How the administration service signals system events: one settings record per notification
// kind, a map of numbers and a map of conditions. Each kind's record is stored as a
// VariableType under the kind's number, and the number decides the class it is read back as;
// kinds this program does not know stay VariableType values and are written back unchanged.
// Nothing here sends a notification or evaluates a condition.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Guid.h"
#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7VariableType.h"
#include "admin/AdminExtraSetupSections.h"
#include "admin/HeldRecord.h"
#include "admin/HttpSendAction.h"
#include "admin/SettingsRecord.h"

namespace Morv {

// One number kept as an object, for the condition kinds that are a plain number.
class ObjectUint32 : public record::RecordOf<ObjectUint32> {
public:
    ObjectUint32() = default;
    explicit ObjectUint32(uint32_t v) : value(v) {}
    ~ObjectUint32() override;

    virtual bool less(const ObjectUint32& other) const { return value < other.value; }
    virtual bool equals(const ObjectUint32& other) const { return value == other.value; }
    virtual bool notEquals(const ObjectUint32& other) const { return !equals(other); }

    uint32_t value = 0;

    static constexpr auto fields = std::tuple{record::field(&ObjectUint32::value, 1, u"")};
};

// The former on/off pop-up setting, kept for older readers.
class AdminExtraSetupSections::NotificationDeprecated : public ComparedRecord<NotificationDeprecated> {
public:
    bool enabled = false;
    uint32_t duration = 60;

    static constexpr auto fields = std::tuple{
        record::field(&NotificationDeprecated::enabled, 1, u""),
        record::field(&NotificationDeprecated::duration, 2, u""),
    };
};

class AdminExtraSetupSections::SystemNotification : public Q7Object {
public:
    // The notification kinds this program knows; each is one bit.
    enum Kind : uint32_t {
        emailKind = 1,
        alarmOutKind = 2,
        pushMessageKind = 4,
        httpKind = 8,
        buzzerKind = 16,
        popupMessageKind = 32,
    };
    enum ConditionKind : uint32_t { temperatureCondition = 5 };

    // A daily time window, 00:00 to 23:59 unless set.
    class BuzzerNotification : public ComparedRecord<BuzzerNotification> {
    public:
        virtual void assign(const BuzzerNotification& other) { *this = other; }

        uint16_t beginHour = 0;
        uint16_t beginMinute = 0;
        uint16_t endHour = 23;
        uint16_t endMinute = 59;
        bool value5 = true;

        static constexpr auto fields = std::tuple{
            record::field(&BuzzerNotification::beginHour, 1, u""),
            record::field(&BuzzerNotification::beginMinute, 2, u""),
            record::field(&BuzzerNotification::endHour, 3, u""),
            record::field(&BuzzerNotification::endMinute, 4, u""),
            record::field(&BuzzerNotification::value5, 5, u""),
        };
    };

    class AlarmOutNotification : public ComparedRecord<AlarmOutNotification> {
    public:
        int32_t value1 = 5;
        std::set<MORVGUID> guids;
        uint8_t value3 = 0;

        static constexpr auto fields = std::tuple{
            record::field(&AlarmOutNotification::value1, 1, u""),
            record::objects(&AlarmOutNotification::guids, 2, u"").whenNotEmpty().anyLength(),
            record::field(&AlarmOutNotification::value3, 3, u""),
        };
    };

    class EmailNotification : public ComparedRecord<EmailNotification> {
    public:
        std::vector<Q7String> recipients;

        static constexpr auto fields = std::tuple{
            record::objects(&EmailNotification::recipients, 4, u"").whenNotEmpty().anyLength().readInPlace(),
        };
    };

    // Key 3 is not used.
    class HttpNotification : public ClonedRecord<HttpNotification> {
    public:
        std::vector<HttpSendAction::HttpSendTarget> targets;
        Q7String text2;
        bool value4 = false;
        int32_t value5 = 0;
        Q7String text6;

        static constexpr auto fields = std::tuple{
            record::objects(&HttpNotification::targets, 1, u"").whenNotEmpty().anyLength().readInPlace(),
            record::field(&HttpNotification::text2, 2, u""),
            record::field(&HttpNotification::value4, 4, u""),
            record::field(&HttpNotification::value5, 5, u""),
            record::field(&HttpNotification::text6, 6, u""),
        };
    };

    class PopupMessageNotification : public ComparedRecord<PopupMessageNotification> {
    public:
        std::set<MORVGUID> guids1;
        std::set<MORVGUID> guids2;
        Q7String message;
        // 0: no pop-up.
        uint32_t duration = 0;

        static constexpr auto fields = std::tuple{
            record::objects(&PopupMessageNotification::guids1, 1, u"").whenNotEmpty().anyLength(),
            record::objects(&PopupMessageNotification::guids2, 2, u"").whenNotEmpty().anyLength(),
            record::field(&PopupMessageNotification::message, 3, u""),
            record::field(&PopupMessageNotification::duration, 4, u""),
        };
    };

    class PushMessageNotification : public ComparedRecord<PushMessageNotification> {
    public:
        std::set<MORVGUID> guids1;
        std::set<MORVGUID> guids2;
        Q7String message;

        static constexpr auto fields = std::tuple{
            record::objects(&PushMessageNotification::guids1, 1, u"").whenNotEmpty().anyLength(),
            record::objects(&PushMessageNotification::guids2, 2, u"").whenNotEmpty().anyLength(),
            record::field(&PushMessageNotification::message, 3, u""),
        };
    };

    class TemperatureCondtion : public ClonedRecord<TemperatureCondtion> {
    public:
        uint8_t value1 = 0;
        uint8_t temperature = 50;

        static constexpr auto fields = std::tuple{
            record::field(&TemperatureCondtion::value1, 1, u""),
            record::field(&TemperatureCondtion::temperature, 2, u""),
        };
    };

    using Entries = std::map<uint32_t, std::shared_ptr<Q7Object>>;

    SystemNotification() = default;
    // The maps are copied entry by entry: the copy shares the kinds' objects.
    SystemNotification(const SystemNotification& other) = default;
    SystemNotification& operator=(const SystemNotification& other) = default;
    ~SystemNotification() override;

    // Shares the notification and condition objects with this record.
    Q7Object* clone() const override;
    // Each map only when it is not empty.
    void archive(Q7Archive& archive) const override;
    // An absent map is emptied; stored records that cannot be read become default ones.
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // The numbers, and the notifications by kind and by the very objects held; the conditions
    // are not compared.
    virtual bool equals(const SystemNotification& other) const;
    virtual bool notEquals(const SystemNotification& other) const { return !equals(other); }

    // The kind's settings as a T, made with its defaults when absent and decoded when still
    // held as a VariableType; nothing when the kind holds a record of another class.
    template <typename T>
    std::shared_ptr<T> notification(uint32_t kind) {
        std::shared_ptr<Q7Object>& entry = notifications[kind];
        if (!entry) {
            entry = std::make_shared<T>();
        } else if (const auto* held = dynamic_cast<const VariableType*>(entry.get())) {
            // Decoded from a copy: the entry's value goes away when it is replaced.
            const VariableType value = *held;
            entry = decodeHeldRecord<T>(value);
        }
        return std::dynamic_pointer_cast<T>(entry);
    }

    // The pop-up settings as the former on/off record: on when the pop-up has a duration.
    NotificationDeprecated makeNotificationDeprecated();
    // The former record's duration when it is on, else 0, as the pop-up's duration.
    void applyNotificationDeprecated(const NotificationDeprecated& old);

    // False when the record was rebuilt from older items; neither stored nor compared.
    bool isCurrentFormat = true;
    std::map<uint32_t, uint32_t> values;
    Entries notifications;
    Entries conditions;
};

}  // namespace Morv
