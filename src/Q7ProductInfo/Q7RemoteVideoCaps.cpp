/*
 * Moves the remote video capability records to and from archives and streams, led by each record's
 * table of fields. Five records rely on shared macros alone. The watch and audio records add steps
 * of their own, because each holds one fact in two stored places: writing first brings the two
 * into line, and reading runs the table first, then fills in whichever place was not stored.
 */
#include "Q7ProductInfo/Q7RemoteVideoCaps.h"

#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

// ---------------------------------------------------------------------------------------
// RemoteWatchCaps

RemoteWatchCaps::RemoteWatchCaps() = default;
RemoteWatchCaps::~RemoteWatchCaps() = default;

// The map takes the count for any key, but streamCount follows only key 0: (3, 0) sets both to 3,
// while (2, 5) leaves streamCount alone.
void RemoteWatchCaps::setStreamCount(uint8_t count, int32_t key) {
    streamCountMap[key] = count;
    if (key == 0) streamCount = count;
}

RemoteWatchCaps RemoteWatchCaps::withMapStreamCount() const {
    RemoteWatchCaps stored(*this);
    // The map wins over a streamCount assigned directly: with {0: 4} in the map and streamCount 1,
    // 4 is stored. Only the copy changes, so writing a const record leaves it as it was.
    if (const auto it = streamCountMap.find(0); it != streamCountMap.end()) stored.streamCount = it->second;
    return stored;
}

void RemoteWatchCaps::streamCountWithoutMap(bool mapStored) {
    if (!mapStored) streamCountMap = {{0, streamCount}};
}

void RemoteWatchCaps::archive(Q7Archive& archive) const {
    const RemoteWatchCaps stored = withMapStreamCount();
    record::archiveFields(archive, stored, fields);
}

void RemoteWatchCaps::unarchive(Q7Archive& archive) {
    // The index is the item number of the map's keys, not a position in the table, where that row
    // sits at 19 counting from zero.
    streamCountWithoutMap(record::unarchiveRows(archive, *this, fields)[20]);
}

void RemoteWatchCaps::write(Q7Stream& stream) const {
    const RemoteWatchCaps stored = withMapStreamCount();
    record::writeFields(stream, stored, fields);
}

void RemoteWatchCaps::read(Q7Stream& stream) {
    record::readFields(stream, *this, fields);
    // The stream path has no item flags to ask, so an empty map counts as not stored.
    streamCountWithoutMap(!streamCountMap.empty());
}

// ---------------------------------------------------------------------------------------
// RemoteSearchCaps, RemoteRecordCaps, RemoteClipCopyCaps, RemotePtzCaps, RemoteArchiveCaps

RemoteSearchCaps::RemoteSearchCaps() = default;
Q7_TABLE_FORMS(RemoteSearchCaps)
Q7_TABLE_ARCHIVE(RemoteSearchCaps)

RemoteRecordCaps::RemoteRecordCaps() = default;
Q7_TABLE_FORMS(RemoteRecordCaps)
Q7_TABLE_ARCHIVE(RemoteRecordCaps)

RemoteClipCopyCaps::RemoteClipCopyCaps() = default;
Q7_TABLE_FORMS(RemoteClipCopyCaps)
Q7_TABLE_ARCHIVE(RemoteClipCopyCaps)

RemotePtzCaps::RemotePtzCaps() = default;
Q7_TABLE_FORMS(RemotePtzCaps)
Q7_TABLE_ARCHIVE(RemotePtzCaps)

RemoteArchiveCaps::RemoteArchiveCaps() = default;
Q7_TABLE_FORMS(RemoteArchiveCaps)
Q7_TABLE_ARCHIVE(RemoteArchiveCaps)

// ---------------------------------------------------------------------------------------
// RemoteAudioCaps

RemoteAudioCaps::RemoteAudioCaps(int32_t type) : type(type) {}
Q7_TABLE_FORMS(RemoteAudioCaps)

void RemoteAudioCaps::writeFullDuplex(Q7Archive& archive) const { archive.write<bool>(1, type == 4, u"fullDuplexAudio"); }

void RemoteAudioCaps::typeFromFullDuplex(Q7Archive& archive, bool typeStored) {
    // A stored item 2 is the finer value and must not be overwritten: a type of 2 was archived
    // with item 1 false, which alone would turn it into 0.
    if (typeStored) return;
    bool fullDuplex = false;
    archive.read<bool>(1, fullDuplex, u"fullDuplexAudio");
    type = fullDuplex ? 4 : 0;
}

void RemoteAudioCaps::archive(Q7Archive& archive) const {
    writeFullDuplex(archive);
    record::archiveFields(archive, *this, fields);
}

void RemoteAudioCaps::unarchive(Q7Archive& archive) {
    typeFromFullDuplex(archive, record::unarchiveRows(archive, *this, fields)[2]);
}

}  // namespace Morv::Q7ProductInfoCaps
