// IP-camera families 2800000, 2780000, 3000000, 2660000 and 2850000: one constructor shape, the
// plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

// Each line declares one family class through the shared macro and names applyNoCameraRule as its
// fix-up; the matching constructors differ only in the matrix column they pass to the profile.
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2800000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2780000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family3000000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2660000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2850000, catalogue::applyNoCameraRule);

}  // namespace Morv
