// Gateway family 3090000 and its one model.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Gateway type whose constructor takes the camera count and the network alarm input from its
// caller, and which answers hasVaSupport itself through an override.
class Q7ProductInfo_Family3090000 : public Q7ProductInfo_Gateway {
public:
    static constexpr uint32_t familyCode = 3090000;
    Q7ProductInfo_Family3090000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                uint8_t cameraCount, bool networkAlarmIn);
    bool hasVaSupport() const override;
};

}  // namespace Morv
