// The rows that the network-camera families 2030000, 2300000, 2240000, 2600000, 2540000,
// 3110000, 3020000, 3030000, 3050000, 2960000, 2900000, 2980000, 490000, 2220000, 2560000,
// 2280000, 2180000 and 2910000 write alike, and the audio, alarm and search block most of them
// add.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv::catalogue {

// Connection (no audio, recording on), unit counts, admin, record, archive, event-type and
// text-in rows; the watch rows but the stream count, frame skipping, the audio command, key
// frame, image quality and setup-tool rows; video codecs 1, 4 and 7, control type 1, address
// types 0 and 1, command type 0 and record types 0, 1, 2, 3 and 7.
void applyNetworkCameraBaseRows(Q7ProductInfo_IpCamera& c);

// One audio input and output and one alarm input and output, search of version 4 with audio
// play, the event log, clip copy of version 2 and record database type 3. The audio command
// version and the include-data mask apart.
void applyAudioAlarmSearchBlock(Q7ProductInfo_IpCamera& c);

// Search of version 4 with audio play and clip copy of version 2.
void applySearchAndClipCopyBlock(Q7ProductInfo_IpCamera& c);

}  // namespace Morv::catalogue
