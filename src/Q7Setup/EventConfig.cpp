/*
 * Ties each kind of event to a number, an item name and a member record in one table, and runs
 * both storing and reading through it, so the two directions agree on numbers and names.
 */
#include "Q7Setup/EventConfig.h"

namespace Morv {

// Each lambda returns a reference to a member of the EventConfig it is given, as the common base
// Q7Object, so one helper can serve different record types. The numbers are stored keys: changing
// one would detach the record from data already stored. A further kind needs a member, a row with
// an unused number and a larger array size, here and in the header.
const std::array<setup::SubRecord<EventConfig>, 20> EventConfig::subRecords{{
    {1, u"AlarmIn", [](EventConfig& r) -> Q7Object& { return r.AlarmIn; }},
    {2, u"Motion", [](EventConfig& r) -> Q7Object& { return r.Motion; }},
    {3, u"VideoLoss", [](EventConfig& r) -> Q7Object& { return r.VideoLoss; }},
    {4, u"VideoBlind", [](EventConfig& r) -> Q7Object& { return r.VideoBlind; }},
    {5, u"TextIn", [](EventConfig& r) -> Q7Object& { return r.TextIn; }},
    {6, u"System", [](EventConfig& r) -> Q7Object& { return r.System; }},
    {7, u"Audio", [](EventConfig& r) -> Q7Object& { return r.Audio; }},
    {8, u"Tripzone", [](EventConfig& r) -> Q7Object& { return r.Tripzone; }},
    {9, u"Tampering", [](EventConfig& r) -> Q7Object& { return r.Tampering; }},
    {10, u"NotificationSchedule", [](EventConfig& r) -> Q7Object& { return r.NotificationSchedule; }},
    {11, u"FaceDetection", [](EventConfig& r) -> Q7Object& { return r.FaceDetection; }},
    {12, u"NetworkFailover", [](EventConfig& r) -> Q7Object& { return r.NetworkFailover; }},
    {13, u"VALoss", [](EventConfig& r) -> Q7Object& { return r.VALoss; }},
    {14, u"PIR", [](EventConfig& r) -> Q7Object& { return r.PIR; }},
    {15, u"AutoTracking", [](EventConfig& r) -> Q7Object& { return r.AutoTracking; }},
    {16, u"LineCrossing", [](EventConfig& r) -> Q7Object& { return r.LineCrossing; }},
    {17, u"Loitering", [](EventConfig& r) -> Q7Object& { return r.Loitering; }},
    {18, u"ObjectDetection", [](EventConfig& r) -> Q7Object& { return r.ObjectDetection; }},
    {19, u"ThirdPartyNotification", [](EventConfig& r) -> Q7Object& { return r.ThirdPartyNotification; }},
    {20, u"Intrusion", [](EventConfig& r) -> Q7Object& { return r.Intrusion; }},
}};

void EventConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<EventConfig>(archive, *this, subRecords);
}

void EventConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<EventConfig>(archive, *this, subRecords);
}

}  // namespace Morv
