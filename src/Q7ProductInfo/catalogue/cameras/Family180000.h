// IP-camera family 180000: twenty models of record, audio, PTZ and resolution variants,
// re-derived in part after loading from the model code.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/ThreeStreamCameraRows.h"

namespace Morv {

class Q7ProductInfo_Family180000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family180000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101, the alarm-output authority, the PTZ flag and the compatibility type of
    // entry 0, by the model code.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
