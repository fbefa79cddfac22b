// IP-camera families 2130000, 2670000, 2210000 and 2590000: single-sensor cameras of one shape.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2130000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2670000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2210000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2590000, catalogue::applyNoCameraRule);

}  // namespace Morv
