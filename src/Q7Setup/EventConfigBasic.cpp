/*
 * Stores and reads the basic event records, mostly by handing each object's table of rows to
 * shared helpers. Audio and tampering do more, because their data exists in two layouts: per item,
 * and once at the level of the record. Both write the first item's values at the record level as
 * well as in the list, and on reading fall back to that level when the list or the first item's
 * window is absent. The table is read first, since its outcome decides whether the fallback is
 * needed.
 */
#include "Q7Setup/EventConfigBasic.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void EventConfigAlarmIn::AlarmInItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigAlarmIn::AlarmInItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigAlarmIn::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigAlarmIn::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigVideoLoss::VideoLossItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigVideoLoss::VideoLossItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigVideoLoss::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigVideoLoss::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigVideoBlind::VideoBlindItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigVideoBlind::VideoBlindItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigVideoBlind::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigVideoBlind::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigTextIn::TextInItem::TextInSetup::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigTextIn::TextInItem::TextInSetup::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigTextIn::TextInItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigTextIn::TextInItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigTextIn::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigTextIn::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

// These rows are used twice, inside the list and directly in the audio record's own group, so
// their keys must not clash with the record's.
void EventConfigAudio::AudioItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigAudio::AudioItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigAudio::archive(Q7Archive& archive) const {
    archiveTable(archive, *this);
    // The first source is written again beside the list, in the layout that unarchive falls back
    // to; further sources exist only in the list.
    if (!items.empty()) items.front().archive(archive);
}

// Without the list the record was stored by a program that knew one audio source, whose
// items are the record's own.
void EventConfigAudio::unarchive(Q7Archive& archive) {
    // Entry 200 of the result tells whether the list was found; if so, the items have been read
    // from it.
    if (record::unarchiveRows(archive, *this, fields)[200]) return;
    // Leaves exactly one item whatever the vector held: five shrink to the first, and none grows
    // to one with default values.
    items.resize(1);
    items.front().unarchive(archive);
}

void EventConfigTampering::TamperingItem::archive(Q7Archive& archive) const {
    archiveTable(archive, *this);
    condition.archiveWithKeys(archive, 0, 5, 6, 7);
}

void EventConfigTampering::TamperingItem::unarchive(Q7Archive& archive) {
    unarchiveTable(archive, *this);
    // The result is kept for EventConfigTampering::unarchive, which could not otherwise tell an
    // absent window from one stored as off with both times 0.
    hasOwnIgnoreCondition = condition.unarchiveWithKeys(archive, 0, 5, 6, 7);
}

void EventConfigTampering::archive(Q7Archive& archive) const {
    archiveTable(archive, *this);
    // Only the first item's window goes to the record level, at keys 2 to 4. With windows A and B
    // in two items, a reader that knows just this level gives A to both.
    if (!items.empty()) items.front().condition.archiveWithKeys(archive, 0, 2, 3, 4);
}

// Items stored before they had their own window take the record's.
void EventConfigTampering::unarchive(Q7Archive& archive) {
    unarchiveTable(archive, *this);
    // The first item answers for the whole list, since TamperingItem::archive writes a window with
    // each item it stores.
    if (items.empty() || items.front().hasOwnIgnoreCondition) return;
    // A missing key reads as false or 0.
    Q7SetupEventIgnoreCondition shared;
    shared.unarchiveWithKeys(archive, 0, 2, 3, 4);
    for (TamperingItem& item : items) {
        item.condition.UseIgnoreTime = shared.UseIgnoreTime;
        item.condition.IgnoreTimeBegin = shared.IgnoreTimeBegin;
        item.condition.IgnoreTimeEnd = shared.IgnoreTimeEnd;
    }
}

// From here on neither direction has a step besides the table, so a new member needs only a row
// with an unused key there.
void EventConfigNetworkFailover::Item::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigNetworkFailover::Item::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigNetworkFailover::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigNetworkFailover::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigVALoss::VALossItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigVALoss::VALossItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigVALoss::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigVALoss::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigPIR::PIRItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigPIR::PIRItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigPIR::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigPIR::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
