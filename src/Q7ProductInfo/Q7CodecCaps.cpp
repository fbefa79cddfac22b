/*
 * Defines how the codec and encoder records are archived and streamed, each form walking the
 * record's own fields table. Only EncodingPerformanceCaps adds a step: after unarchiving its rows
 * it may derive resolutionModes from the frame sizes.
 */
#include "Q7ProductInfo/Q7CodecCaps.h"

#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

using ResolutionInfo = EncodingPerformanceCaps::ResolutionInfo;
using MultiViewInfo = EncodingPerformanceCaps::MultiViewInfo;
using AudioCodec = AudioCodecInfo::Codec;
using VideoCodec = VideoCodecInfo::Codec;

Q7_TABLE_FORMS(ResolutionInfo)
Q7_TABLE_ARCHIVE(ResolutionInfo)
Q7_TABLE_FORMS(MultiViewInfo)
Q7_TABLE_ARCHIVE(MultiViewInfo)
AudioCodecInfo::Codec::~Codec() = default;
// The alias is not the class's own name, so the destructor stands above and the macro gives the
// stream pair only.
Q7_TABLE_STREAM(AudioCodec)
Q7_TABLE_ARCHIVE(AudioCodec)
VideoCodecInfo::Codec::~Codec() = default;
Q7_TABLE_STREAM(VideoCodec)
Q7_TABLE_ARCHIVE(VideoCodec)
Q7_TABLE_FORMS(AudioCodecInfo)
Q7_TABLE_ARCHIVE(AudioCodecInfo)
Q7_TABLE_FORMS(VideoCodecInfo)
Q7_TABLE_ARCHIVE(VideoCodecInfo)
Q7_TABLE_FORMS(EncodingPerformanceCaps)

void EncodingPerformanceCaps::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

void EncodingPerformanceCaps::unarchive(Q7Archive& archive) {
    resolutionModesFromSizes(record::unarchiveRows(archive, *this, fields)[13]);
}

void EncodingPerformanceCaps::resolutionModesFromSizes(bool modesStored) {
    // The set ascends, so rbegin is the widest size, then the tallest: 1920x1080 and 1920x1200
    // give the one mode 1920x1200. Without sizes there is nothing to dereference and the modes
    // stay as they are.
    if (!modesStored && !resolutionInfo.empty()) resolutionModes = {*resolutionInfo.rbegin()};
}

}  // namespace Morv::Q7ProductInfoCaps
