// Parking-camera families 2620000, 2610000, 2040000, 2940000, 2930000 and 2920000: cameras of
// one to three video channels, each described by a keyed encoder record. Every family reads
// back with the installer-mode rule.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"
#include "Q7ProductInfo/catalogue/cameras/ParkingSeries.h"

namespace Morv {

#define Q7_CHANNEL_PARKING_FAMILY(Name)                                                                       \
    class Name : public Q7ProductInfo_IpCameraParkingSeries {                                                 \
    public:                                                                                                   \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,                   \
             const CameraDescriptor& descriptor, const Q7ResolutionSet& resolutions);                         \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCameraParkingSeries, catalogue::applyInstallerModeRule)                 \
    }

Q7_CHANNEL_PARKING_FAMILY(Q7ProductInfo_Family2620000);
Q7_CHANNEL_PARKING_FAMILY(Q7ProductInfo_Family2610000);
Q7_CHANNEL_PARKING_FAMILY(Q7ProductInfo_Family2040000);
Q7_CHANNEL_PARKING_FAMILY(Q7ProductInfo_Family2940000);
Q7_CHANNEL_PARKING_FAMILY(Q7ProductInfo_Family2930000);
Q7_CHANNEL_PARKING_FAMILY(Q7ProductInfo_Family2920000);

#undef Q7_CHANNEL_PARKING_FAMILY

}  // namespace Morv
