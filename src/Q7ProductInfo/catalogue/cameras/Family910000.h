// IP-camera families 910000, 720000, 570000 and 770000. Family 770000 takes an analytics flag:
// its analytics models (sub-family 771000, no class of its own) pass it set.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/Family760000.h"

namespace Morv {

class Q7ProductInfo_Family910000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family910000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The PTZ type of 910003, 910004 and 910005.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family720000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family720000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

class Q7ProductInfo_Family570000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family570000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Entry 0 of the keyed encoder records (created when absent) is never compatible from 31.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family770000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family770000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor, bool analytics);
    // Reissue method 103 for a record read without one; the PTZ type of 770001 and 770002.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
