/*
 * Writes a camera's streams in two forms and reads them back from one. The field table is written
 * first, then the older items if there are at least two streams; on reading, the list wins when
 * both forms are there. The older form keeps five settings per stream and packs the use and record
 * flags into one type, so sizes, exact frame rates and further streams do not survive it.
 */
#include "Q7Setup/VideoStreamConfig.h"

#include <algorithm>

namespace Morv {

// Sets the exact frame rate from the whole one, so 30 gives 30.0; members not listed keep their
// defaults from the class.
VideoConfigCameraStream::StreamConfig::StreamConfig(bool use, bool isRecordStream, uint8_t compression,
                                                    uint8_t resolution, uint8_t quality, uint8_t bitrate,
                                                    uint8_t frameRate, uint16_t width, uint16_t height)
    : Use(use),
      IsRecordStream(isRecordStream),
      Compression(compression),
      Resolution(resolution),
      Quality(quality),
      Bitrate(bitrate),
      FrameRate(frameRate),
      FrameRateReal(static_cast<float>(frameRate)),
      Width(width),
      Height(height) {}

void VideoConfigCameraStream::StreamConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void VideoConfigCameraStream::StreamConfig::unarchive(Q7Archive& archive) {
    // The row stays in the table so that writing puts it in its place; the filter leaves it out of
    // this first pass only.
    record::unarchiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key != frameRateReal.key; });
    if (!record::unarchiveField(archive, *this, frameRateReal)) FrameRateReal = static_cast<float>(FrameRate);
}

void VideoConfigCameraStream::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    archiveLegacy(archive);
}

void VideoConfigCameraStream::unarchive(Q7Archive& archive) {
    // Without the list the record is in its older form, which has none of the other items. A
    // record whose list was empty has neither the list nor the older items in a binary archive;
    // it is read as it was stored rather than as two streams made up from nothing.
    const auto olderItem = [&archive](uint8_t key) { return archive.itemInfo(key); };
    const bool older = olderItem(streamTypeKey) ||
                       std::any_of(primaryItems.begin(), primaryItems.end(), [&](const LegacyItem& i) { return olderItem(i.key); }) ||
                       std::any_of(secondaryItems.begin(), secondaryItems.end(), [&](const LegacyItem& i) { return olderItem(i.key); });
    // A record with only some of the keys 13 to 17 goes on to the table read, which keeps those
    // limits.
    if (!archive.itemInfo(streams.key) && older) {
        unarchiveLegacy(archive);
        return;
    }
    record::unarchiveFields(archive, *this, fields);
}

void VideoConfigCameraStream::archiveLegacy(Q7Archive& archive) const {
    // Guards the two subscripts below. Streams from the third on are left out of the older form.
    if (CameraStreamConfig.size() < 2) return;
    const StreamConfig& first = CameraStreamConfig[0];
    const StreamConfig& second = CameraStreamConfig[1];
    // Three types cannot express every mix of flags, and this one takes what the tests below do
    // not match: if both streams are used and both record, only the second is stored as recording.
    StreamType type = BothUsedSecondRecords;
    if (first.Use && !second.Use) type = FirstUsedAndRecords;
    else if (first.Use && !second.IsRecordStream && first.IsRecordStream) type = BothUsedFirstRecords;
    archive.write<uint8_t>(streamTypeKey, type, streamTypeName);
    for (const LegacyItem& item : primaryItems) archive.write<uint8_t>(item.key, first.*item.member, item.name);
    for (const LegacyItem& item : secondaryItems) archive.write<uint8_t>(item.key, second.*item.member, item.name);
}

void VideoConfigCameraStream::unarchiveLegacy(Q7Archive& archive) {
    CameraStreamConfig.clear();
    // The 0 equals BothUsedSecondRecords, which is therefore what a missing type item means.
    uint8_t type = 0;
    archive.read<uint8_t>(streamTypeKey, type, streamTypeName);
    // A missing primary setting is 0; a missing secondary one is the primary's.
    StreamConfig values;
    for (const LegacyItem& item : primaryItems) archive.read<uint8_t>(item.key, values.*item.member, item.name);
    // The flags start as false because the type sets them further down. The constructor also
    // derives the exact frame rate.
    const auto stream = [](const StreamConfig& v) {
        return StreamConfig(false, false, v.Compression, v.Resolution, v.Quality, v.Bitrate, v.FrameRate, 0, 0);
    };
    CameraStreamConfig.push_back(stream(values));
    // The first stream had to be added before this loop, which overwrites the same values.
    for (const LegacyItem& item : secondaryItems) archive.read<uint8_t>(item.key, values.*item.member, item.name);
    CameraStreamConfig.push_back(stream(values));
    // Taken after both push_back calls, since growing the vector may move its elements and leave
    // earlier references dangling.
    StreamConfig& first = CameraStreamConfig[0];
    StreamConfig& second = CameraStreamConfig[1];
    switch (type) {
        case BothUsedSecondRecords:
            first.Use = second.Use = true;
            second.IsRecordStream = true;
            break;
        case BothUsedFirstRecords:
            first.Use = second.Use = true;
            first.IsRecordStream = true;
            break;
        case FirstUsedAndRecords:
            first.Use = first.IsRecordStream = true;
            break;
        // An unknown type, such as 3, keeps both streams with their settings but neither used nor
        // recording.
        default:
            break;
    }
}

}  // namespace Morv
