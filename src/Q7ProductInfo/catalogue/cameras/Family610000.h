// IP-camera families 610000, 50000, 130000 and 170000.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv {

namespace catalogue {
// What model 610001 sets after its family: search and alarms, audio unless OEM 200, PTZ type 1,
// then the common end with all three flags. Other families' models do exactly the same.
void applyModel610001Values(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);
}  // namespace catalogue

#define Q7_FIRST_LINE_CAMERA_FAMILY(Name)                                                     \
    class Name : public Q7ProductInfo_IpCamera {                                              \
    public:                                                                                   \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,   \
             const CameraDescriptor& descriptor);                                             \
        static void adjustCapsAfterLoad(Q7ProductInfo_IpCamera& camera);                      \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)                            \
    }

Q7_FIRST_LINE_CAMERA_FAMILY(Q7ProductInfo_Family610000);
Q7_FIRST_LINE_CAMERA_FAMILY(Q7ProductInfo_Family50000);
Q7_FIRST_LINE_CAMERA_FAMILY(Q7ProductInfo_Family130000);
Q7_FIRST_LINE_CAMERA_FAMILY(Q7ProductInfo_Family170000);

#undef Q7_FIRST_LINE_CAMERA_FAMILY

}  // namespace Morv
