#include "admin/SystemNotification.h"

#include "admin/PairVector.h"

namespace Morv {

using Notification = AdminExtraSetupSections::SystemNotification;
using gr1::mpl::container_ar::NumberPairs;
using gr1::mpl::container_ar::ObjectPairs;

ObjectUint32::~ObjectUint32() = default;
Notification::~SystemNotification() = default;

namespace {

using Kind = HeldKind<Q7Object>;

// The class each stored kind is read back as; any other kind stays a VariableType.
const Kind notificationKinds[] = {
    {Notification::emailKind, &decodeHeldAs<Notification::EmailNotification>},
    {Notification::alarmOutKind, &decodeHeldAs<Notification::AlarmOutNotification>},
    {Notification::pushMessageKind, &decodeHeldAs<Notification::PushMessageNotification>},
    {Notification::httpKind, &decodeHeldAs<Notification::HttpNotification>},
    {Notification::buzzerKind, &decodeHeldAs<Notification::BuzzerNotification>},
    {Notification::popupMessageKind, &decodeHeldAs<Notification::PopupMessageNotification>},
};

const Kind conditionKinds[] = {
    {0, &decodeHeldAs<ObjectUint32>},
    {3, &decodeHeldAs<ObjectUint32>},
    {4, &decodeHeldAs<ObjectUint32>},
    {Notification::temperatureCondition, &decodeHeldAs<Notification::TemperatureCondtion>},
};

// Each held object as the binary archive of itself; an entry without an object as an empty
// value.
ObjectPairs pairsOf(const Notification::Entries& entries) {
    ObjectPairs pairs;
    for (const auto& [kind, object] : entries) {
        pairs.first.push_back(kind);
        pairs.second.push_back(object ? VariableType(static_cast<const Q7Object&>(*object)) : VariableType());
    }
    return pairs;
}

// Replaces the entries with the records the pairs hold, decoded in ascending kind order. A
// decoding that fails on a value that is not an archive leaves the entries decoded so far.
template <size_t N>
void rebuild(Notification::Entries& entries, const ObjectPairs& pairs, const Kind (&kinds)[N]) {
    std::map<uint32_t, VariableType> stored;
    pairs.assignTo(stored);
    entries.clear();
    for (const auto& [kind, value] : stored) {
        Kind::Decode decode = decoderOf(kinds, kind);
        if (decode == nullptr) decode = &decodeHeldAs<VariableType>;
        entries[kind] = decode(value);
    }
}

}  // namespace

Q7Object* Notification::clone() const {
    return new SystemNotification(*this);
}

void Notification::archive(Q7Archive& archive) const {
    if (!values.empty()) {
        NumberPairs numbers;
        numbers.assignFrom(values);
        archive.writeObject(1, numbers, u"");
    }
    if (!notifications.empty()) archive.writeObject(2, pairsOf(notifications), u"");
    if (!conditions.empty()) archive.writeObject(3, pairsOf(conditions), u"");
}

void Notification::unarchive(Q7Archive& archive) {
    NumberPairs numbers;
    archive.readObject(1, numbers, u"");
    numbers.assignTo(values);
    ObjectPairs stored;
    archive.readObject(2, stored, u"");
    rebuild(notifications, stored, notificationKinds);
    ObjectPairs storedConditions;
    archive.readObject(3, storedConditions, u"");
    rebuild(conditions, storedConditions, conditionKinds);
}

void Notification::write(Q7Stream& stream) const {
    NumberPairs numbers;
    numbers.assignFrom(values);
    numbers.write(stream);
    pairsOf(notifications).write(stream);
    pairsOf(conditions).write(stream);
}

void Notification::read(Q7Stream& stream) {
    NumberPairs numbers;
    numbers.read(stream);
    numbers.assignTo(values);
    ObjectPairs stored;
    stored.read(stream);
    rebuild(notifications, stored, notificationKinds);
    ObjectPairs storedConditions;
    storedConditions.read(stream);
    rebuild(conditions, storedConditions, conditionKinds);
}

bool Notification::equals(const SystemNotification& other) const {
    // The map's own comparison of shared pointers compares the objects' identity.
    return values == other.values && notifications == other.notifications;
}

AdminExtraSetupSections::NotificationDeprecated Notification::makeNotificationDeprecated() {
    NotificationDeprecated old;
    // A pop-up entry of another class counts as no pop-up.
    const std::shared_ptr<PopupMessageNotification> popup = notification<PopupMessageNotification>(popupMessageKind);
    old.duration = popup ? popup->duration : 0;
    old.enabled = old.duration != 0;
    return old;
}

void Notification::applyNotificationDeprecated(const NotificationDeprecated& old) {
    const std::shared_ptr<PopupMessageNotification> popup = notification<PopupMessageNotification>(popupMessageKind);
    if (popup) popup->duration = old.enabled ? old.duration : 0;
}

}  // namespace Morv
