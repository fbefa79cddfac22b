// IP-camera families 2070000, 2190000 and 950000 (up to 1920x1080, four streams) and the
// single-stream families 2060000 and 2140000.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv {

// Declares five camera families of one shape: a class derived from Q7ProductInfo_IpCamera with one
// constructor and a fix-up rule for capabilities. The macro takes the class name and the rule, so
// the declarations differ in nothing else. 950000 takes applyNoCameraRule, the other four
// applyInstallerModeRule. The macro leaves the closing semicolon to its user and is undefined
// after the last use, so including files don't see it.
#define Q7_FULL_HD_FAMILY(Name, Rule)                                                                      \
    class Name : public Q7ProductInfo_IpCamera {                                                          \
    public:                                                                                               \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,               \
             const CameraDescriptor& descriptor);                                                         \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, Rule)                                                       \
    }

Q7_FULL_HD_FAMILY(Q7ProductInfo_Family2070000, catalogue::applyInstallerModeRule);
Q7_FULL_HD_FAMILY(Q7ProductInfo_Family2190000, catalogue::applyInstallerModeRule);
Q7_FULL_HD_FAMILY(Q7ProductInfo_Family950000, catalogue::applyNoCameraRule);
Q7_FULL_HD_FAMILY(Q7ProductInfo_Family2060000, catalogue::applyInstallerModeRule);
Q7_FULL_HD_FAMILY(Q7ProductInfo_Family2140000, catalogue::applyInstallerModeRule);

#undef Q7_FULL_HD_FAMILY

}  // namespace Morv
