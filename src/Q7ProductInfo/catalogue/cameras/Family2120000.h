// IP-camera families 2120000, 2330000, 2430000, 2400000 and 2470000: one constructor shape, the
// plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

// Declares five family classes through one macro, differing only in the code in their names. All
// five pass applyNoCameraRule, so a change to that rule reaches each of them.
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2120000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2330000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2430000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2400000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2470000, catalogue::applyNoCameraRule);

}  // namespace Morv
