// PTZ camera families 2550000, 2410000, 2690000, 940000, 2200000 and 2310000: one constructor
// shape, the plain fix-up.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

// Declares six family classes from one macro, all bound to the same rule, so the declarations
// differ only in the class name; the differing values come from the constructors in the matching
// source file.
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2550000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2410000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2690000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family940000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2200000, catalogue::applyNoCameraRule);
Q7_FIXED_CAMERA_FAMILY(Q7ProductInfo_Family2310000, catalogue::applyNoCameraRule);

}  // namespace Morv
