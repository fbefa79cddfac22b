// IP-camera family 2010000: the models add search, audio and alarm values; the family reads back
// with the installer-mode rule.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2010000, catalogue::applyInstallerModeRule);

}  // namespace Morv
