/*
 * Stores and reads back the recording configuration. The top record walks its bound sub-category
 * list and passes control to the sections named there; each section and item then walks its own
 * field table. Both schedule item kinds also hand the same archive to their GeneralScheduleItem
 * base after their own items. The simple kind stores its channels in two forms, a set and a 32-bit
 * mask, and reads the mask only when the set is absent.
 */
#include "Q7Setup/RecordingConfig.h"

#include <array>

namespace Morv {

namespace {

// Each id is also the archive key, so changing one cuts the section off from data already stored.
// The functions return references into the record, which lets reading fill the section in place.
const std::array<setup::SubRecord<RecordingConfig>, 4> sections{{
    {1, u"General", [](RecordingConfig& r) -> Q7Object& { return r.General; }},
    {2, u"Schedule", [](RecordingConfig& r) -> Q7Object& { return r.Schedule; }},
    {3, u"PreEvent", [](RecordingConfig& r) -> Q7Object& { return r.PreEvent; }},
    {4, u"SdRecording", [](RecordingConfig& r) -> Q7Object& { return r.SdRecording; }},
}};

}  // namespace

void RecordingConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<RecordingConfig>(archive, *this, sections);
}

// The sub-category list must be bound before this call: without it, or for a section it does not
// name, the members keep what they held.
void RecordingConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<RecordingConfig>(archive, *this, sections);
}

void RecordingConfigGeneral::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RecordingConfigGeneral::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void RecordingConfigSchedule::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RecordingConfigSchedule::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void RecordingConfigSchedule::Setting::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RecordingConfigSchedule::Setting::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void RecordingConfigSchedule::ScheduleItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    // The qualified call runs the base's version; an unqualified one would call this override
    // again without end.
    GeneralScheduleItem::archive(archive);
}

void RecordingConfigSchedule::ScheduleItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    GeneralScheduleItem::unarchive(archive);
}

// Channels 0 and 5 give 1 | 32 = 33. Numbers outside 0 to 31 have no bit and are skipped, as
// shifting by them would be undefined; only the set item carries them.
uint32_t RecordingConfigSchedule::SimpleScheduleItem::channelMask() const {
    uint32_t mask = 0;
    for (auto it = ChannelSet.begin(); !(it == ChannelSet.end()); ++it)
        if (*it >= 0 && *it < 32) mask |= 1u << *it;
    return mask;
}

void RecordingConfigSchedule::SimpleScheduleItem::archiveChannels(Q7Archive& archive) const {
    archive.write<uint32_t>(channelsKey, channelMask(), u"Channels");
    archive.writeObject(channelSetKey, ChannelSet, u"ChannelSet");
}

// The set is read from its own item; an item stored before sets existed has only the mask.
void RecordingConfigSchedule::SimpleScheduleItem::unarchiveChannels(Q7Archive& archive) {
    // The mask branch only inserts, so channels held before would otherwise mix with the stored
    // ones.
    ChannelSet.clear();
    if (archive.itemInfo(channelSetKey)) {
        archive.readObject(channelSetKey, ChannelSet, u"ChannelSet");
        return;
    }
    // Starting at 0 means no channels unless the read supplies bits; 33 gives back channels 0 and
    // 5.
    uint32_t mask = 0;
    archive.read<uint32_t>(channelsKey, mask, u"Channels");
    for (int32_t channel = 0; channel < 32; ++channel)
        if (mask & (1u << channel)) ChannelSet.insert(channel);
}

void RecordingConfigSchedule::SimpleScheduleItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    archiveChannels(archive);
    GeneralScheduleItem::archive(archive);
}

void RecordingConfigSchedule::SimpleScheduleItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    // Kept outside the field table because the choice between the two items depends on which is
    // present.
    unarchiveChannels(archive);
    GeneralScheduleItem::unarchive(archive);
}

// One table drives both directions, so a field added to it is written and read without a change
// here.
void RecordingConfigPreEvent::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RecordingConfigPreEvent::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void RecordingConfigPreEvent::PreEventItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RecordingConfigPreEvent::PreEventItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void RecordingConfigSDRecording::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RecordingConfigSDRecording::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
