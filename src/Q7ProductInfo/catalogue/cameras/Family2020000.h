// IP-camera families 2020000 and 2570000: one constructor shape; both read back with the
// installer-mode rule.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2020000, catalogue::applyInstallerModeRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2570000, catalogue::applyInstallerModeRule);

}  // namespace Morv
