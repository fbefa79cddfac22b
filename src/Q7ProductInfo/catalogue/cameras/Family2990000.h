// IP-camera families 2990000, 2830000, 2650000, 2840000 and 3130000: one constructor shape, the
// plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

// Declares the five family classes that share one analytics profile, each bound to
// applyNoCameraRule; the profile tells them apart by a column index, so a new family needs a
// column there too.
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2990000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2830000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2650000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2840000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family3130000, catalogue::applyNoCameraRule);

}  // namespace Morv
