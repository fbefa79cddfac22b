// The resolution lists and multi-view limits that the PTZ, analytics and fixed camera families
// of families 2550000 to 2120000 write alike.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv::catalogue {

// List A: 352x240, 640x360, 704x480, 1280x720 and maximum added to what is there; multi-view
// from 352x240 up to maximum.
void addResolutionListA(Q7ProductInfo_IpCamera& c, Resolution maximum);
// List E: emptied, then 640x360, 1280x720, 1920x1080 and maximum; multi-view from 640x360 up to
// maximum.
void replaceWithResolutionListE(Q7ProductInfo_IpCamera& c, Resolution maximum);
// The 1080p list: emptied, then 352x240, 640x360, 1280x720 and 1920x1080; multi-view over the
// same range.
void replaceWith1080pList(Q7ProductInfo_IpCamera& c);
// The encoder values 1, 1, 2, 2, 2, 1, 1 of these families.
void setPtzEncoderValues(Q7ProductInfoCaps::EncodingPerformanceCaps& encoder);

}  // namespace Morv::catalogue
