/*
 * Stores and reads the audio settings in two steps: the fixed items from the field table, then the
 * guide through the sub-record table. The inputs, outputs and guide each bring their own field
 * table, which the lists and the guide item rely on for their contents.
 */
#include "Q7Setup/AudioConfig.h"

namespace Morv {

void AudioConfig::AudioIn::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AudioConfig::AudioIn::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void AudioConfig::AudioOut::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AudioConfig::AudioOut::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void AudioConfig::AudioGuide::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AudioConfig::AudioGuide::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

const std::array<setup::SubRecord<AudioConfig>, 1> AudioConfig::subRecords{{
    {4, u"AudioGuide", [](AudioConfig& r) -> Q7Object& { return r.Guide; }},
}};

// The guide's key 4 follows the fixed keys 1 to 3, so both steps share one record without a clash.
void AudioConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    setup::archiveSelective<AudioConfig>(archive, *this, subRecords);
}

void AudioConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    setup::unarchiveSelective<AudioConfig>(archive, *this, subRecords);
}

}  // namespace Morv
