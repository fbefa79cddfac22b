// IP-camera family 2460000: the plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2460000, catalogue::applyNoCameraRule);

}  // namespace Morv
