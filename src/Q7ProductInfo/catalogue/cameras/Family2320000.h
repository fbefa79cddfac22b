// IP-camera families 2320000 and 2420000: one constructor shape, the plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2320000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2420000, catalogue::applyNoCameraRule);

}  // namespace Morv
