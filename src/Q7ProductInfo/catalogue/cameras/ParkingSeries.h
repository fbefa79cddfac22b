// The parking-camera series and its families 2260000, 3010000, 2100000, 2480000 and 2150000.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

// The values the parking-camera families share; no product code of its own.
class Q7ProductInfo_IpCameraParkingSeries : public Q7ProductInfo_IpCamera {
public:
    // The series takes a family code and no resolution list. The model code and the resolutions
    // enter one level down, in the constructors that the family macro declares.
    Q7ProductInfo_IpCameraParkingSeries(uint32_t familyCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                        const CameraDescriptor& descriptor);
};

// Declares one family class; its constructor body has to be defined elsewhere under the same name.
// The fixup line names the series as base and applyInstallerModeRule as the rule, so a change
// there reaches all five families at once. The macro ends at the bare brace, so each use supplies
// the semicolon.
#define Q7_PARKING_FAMILY(Name)                                                                                    \
    class Name : public Q7ProductInfo_IpCameraParkingSeries {                                                      \
    public:                                                                                                        \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,                        \
             const CameraDescriptor& descriptor, const Q7ResolutionSet& resolutions);                              \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCameraParkingSeries, catalogue::applyInstallerModeRule)                      \
    }

Q7_PARKING_FAMILY(Q7ProductInfo_Family2260000);
Q7_PARKING_FAMILY(Q7ProductInfo_Family3010000);
Q7_PARKING_FAMILY(Q7ProductInfo_Family2100000);
Q7_PARKING_FAMILY(Q7ProductInfo_Family2480000);
Q7_PARKING_FAMILY(Q7ProductInfo_Family2150000);

#undef Q7_PARKING_FAMILY

}  // namespace Morv
