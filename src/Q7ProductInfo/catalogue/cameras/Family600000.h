// IP-camera family 600000: single-channel cameras whose family values depend on OEMs 480 and
// 580; the models switch search on or take audio and alarm input away.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family600000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family600000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The Nemlo service of OEM 510, and compatibility 33 taken out of a type-31 entry 0 (found,
    // or inserted with default values).
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
