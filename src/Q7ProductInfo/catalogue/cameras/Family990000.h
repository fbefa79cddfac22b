// IP-camera families 990000 (installer-mode rule) and 2390000 (plain fix-up).
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family990000, catalogue::applyInstallerModeRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2390000, catalogue::applyNoCameraRule);

}  // namespace Morv
