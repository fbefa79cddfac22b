// IP-camera families 2700000 and 2730000: one constructor shape, the plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2700000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2730000, catalogue::applyNoCameraRule);

}  // namespace Morv
