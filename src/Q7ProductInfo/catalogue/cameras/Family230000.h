// IP-camera family 230000: PTZ cameras with advanced control, whose event codes follow
// descriptor byte 2 (the camera's PTZ kind).
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family230000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family230000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101, audio codec 14, and the model's compatibility type for an entry 0
    // stored without one.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
