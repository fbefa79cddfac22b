// IP-camera families 2130000, 2670000, 2210000 and 2590000: single-sensor cameras of one shape.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv {

#define Q7_SINGLE_SENSOR_FAMILY(Name)                                                                    \
    class Name : public Q7ProductInfo_IpCamera {                                                         \
    public:                                                                                              \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,              \
             const CameraDescriptor& descriptor);                                                        \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)                              \
    }

Q7_SINGLE_SENSOR_FAMILY(Q7ProductInfo_Family2130000);
Q7_SINGLE_SENSOR_FAMILY(Q7ProductInfo_Family2670000);
Q7_SINGLE_SENSOR_FAMILY(Q7ProductInfo_Family2210000);
Q7_SINGLE_SENSOR_FAMILY(Q7ProductInfo_Family2590000);

#undef Q7_SINGLE_SENSOR_FAMILY

}  // namespace Morv
