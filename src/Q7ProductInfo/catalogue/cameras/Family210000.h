// IP-camera families 210000, 890000 and 330000 and the sub-family 420000 of 330000. Family
// 330000 is the parent of sub-families in other files too: they run its constructor with their
// own code as the model code, and its readers (with its load rule) before their own.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family210000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family210000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101, the audio type, the authorities, codec 14, search event 300011 and
    // the compatibility of entry 0, by the model code.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family890000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family890000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)
};

class Q7ProductInfo_Family330000 : public Q7ProductInfo_IpCamera {
public:
    // A sub-family passes its own code as modelCode and appends its model's code itself.
    Q7ProductInfo_Family330000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 102; compatibility type 21 for entry 0 of the family's own models.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family420000 : public Q7ProductInfo_Family330000 {
public:
    Q7ProductInfo_Family420000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // After family 330000's: reissue method 102, type 21 for entry 0 and the PTZ type.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_Family330000, adjustCapsAfterLoad)
};

}  // namespace Morv
