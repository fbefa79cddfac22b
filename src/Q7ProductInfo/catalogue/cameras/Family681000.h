// IP-camera families 681000, 820000, 821000 and 680000: one family profile with the differences
// of each family as options. Their models set audio, alarm, search and PTZ values themselves.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family681000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family681000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The PTZ type and network alarm events of the family's models, by the model code.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family820000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family820000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

class Q7ProductInfo_Family821000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family821000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

class Q7ProductInfo_Family680000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family680000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The PTZ type and network alarm events of the family's models, by the model code.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
