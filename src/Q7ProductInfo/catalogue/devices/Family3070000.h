// Access-control family 3070000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Sets no capability; its models give the zones and readers. Nothing is re-derived.
class Q7ProductInfo_Family3070000 : public Q7ProductInfo_AccessControl {
public:
    static constexpr uint32_t familyCode = 3070000;
    Q7ProductInfo_Family3070000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);
};

}  // namespace Morv
