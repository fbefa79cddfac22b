/*
 * Hands both directions of each record to its field table, so items are written and read under the
 * same keys, with the sound files nested as item 1.
 */
#include "Q7Setup/AudioAlarmConfig.h"

namespace Morv {

void AudioAlarmConfigAudioFile::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AudioAlarmConfigAudioFile::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void AudioAlarmConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AudioAlarmConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
