// IP-camera families 300000, 880000 and 393000 and the sub-family 560000 of 550000.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/Family860000.h"

namespace Morv {

class Q7ProductInfo_Family300000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family300000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101; the live-only 720p models lose recording, a fourth stream and 1080p;
    // an untyped entry 0 gets the type of its model.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family880000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family880000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

class Q7ProductInfo_Family560000 : public Q7ProductInfo_Family550000 {
public:
    // Runs family 550000's constructor with its own code as the model code.
    Q7ProductInfo_Family560000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family550000, catalogue::applyInstallerModeRule)
};

class Q7ProductInfo_Family393000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family393000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 103, record type 7, engine 2 for analytics, and no recording for OEMs 220
    // and 620.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
