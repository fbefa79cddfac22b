// The model block that the families 2010000 and 2020000 share: search, and audio and alarms for
// every OEM but 200.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv::catalogue {

// Search with its clip copy and event codes, and one audio and one alarm channel; OEM 200 gets
// the reduced search and neither audio nor alarms.
void applySearchAudioBlock(Q7ProductInfo_IpCamera& c);

}  // namespace Morv::catalogue
