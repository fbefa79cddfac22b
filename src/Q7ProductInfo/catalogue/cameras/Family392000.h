// IP-camera sub-family 392000 of 391000: a live-only PTZ camera with audio and alarm contacts.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/Family550000.h"

namespace Morv {

class Q7ProductInfo_Family392000 : public Q7ProductInfo_Family391000 {
public:
    // Runs sub-family 391000's constructor with its own code as the model code.
    Q7ProductInfo_Family392000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // After sub-family 391000's: the PTZ type of 392001.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_Family391000, adjustCapsAfterLoad)
};

}  // namespace Morv
