// IP-camera families 780000, 710000, 660000 and 670000; 670000 are de-warping cameras with
// on-board analytics.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family780000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family780000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)
};

class Q7ProductInfo_Family710000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family710000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Watch codec 4 with any other; the PTZ type of 710001.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family660000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family660000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The installer-mode rule, watch codec 4 with any other, the PTZ type of 660001.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family670000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family670000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor, const Q7ResolutionSet& resolutions);
    // Watch codec 4 with any other; the analytics-engine rule.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
