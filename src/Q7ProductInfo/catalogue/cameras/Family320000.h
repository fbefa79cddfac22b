// IP-camera family 320000: models made of a few feature blocks (video size, search, audio,
// alarm contacts, PTZ), re-derived in part after loading from the model code.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family320000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family320000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101, the alarm-output authority, the compatibility type of entry 0 and the
    // PTZ type, by the model code.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
