// IP-camera family 690000: PTZ cameras with eight alarm inputs, compatibility type 36, and one
// watch codec restored after loading.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family690000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family690000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::addWatchCodec4WhenAny)
};

}  // namespace Morv
