// IP-camera families 740000, 810000 and 2580000: single-sensor cameras whose models set only
// their counts.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

// The searchable family of the three. Its models add their audio and alarm counts after this
// constructor.
class Q7ProductInfo_Family740000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family740000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // A record read without a password-reissue method gets method 103.
    void adjustCapsAfterLoad();
    // Hooks adjustCapsAfterLoad in; renaming that method means changing this line too.
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family810000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family810000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // No method of its own is needed here, since the load rule is a shared catalogue function.
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)
};

// Derives from the camera base and not from the 810000 class; the two share their values through
// one profile function in the source file.
class Q7ProductInfo_Family2580000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family2580000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                const CameraDescriptor& descriptor);
    // Has to name the load rule itself, because nothing is inherited from the 810000 class.
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)
};

}  // namespace Morv
