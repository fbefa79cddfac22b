// IP-camera families 2290000 and 2230000: one constructor shape, the plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2290000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2230000, catalogue::applyNoCameraRule);

}  // namespace Morv
