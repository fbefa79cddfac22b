/*
 * Writes and reads the PTZ record through its field table and notes whether a schedule was stored.
 */
#include "Q7Setup/VideoPtzConfig.h"

namespace Morv {

void VideoConfigPtz::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void VideoConfigPtz::unarchive(Q7Archive& archive) {
    // The 15 is the key of PtzSchedule; its place in the tuple, counted from 0, is 14.
    HasSchedule = record::unarchiveRows(archive, *this, fields)[15];
}

}  // namespace Morv
