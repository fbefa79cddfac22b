// IP-camera families 500000 and 430000: three streams up to 1920x1080 with compatibility type
// 13; the models add recording, search, audio and alarm values.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/ThreeStreamCameraRows.h"

namespace Morv {

class Q7ProductInfo_Family500000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family500000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101 and, for model 500001, the compatibility type of entry 0.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family430000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family430000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // As 500000's with model 430001, then that model's PTZ type.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
