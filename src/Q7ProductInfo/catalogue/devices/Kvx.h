// The KVX family: master, slave and spot unit.
#pragma once

#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Its family code is the category's; it clones into the category and re-derives nothing.
class Q7ProductInfo_KVX_Base : public Q7ProductInfo_KVX {
public:
    static constexpr uint32_t familyCode = 8000;
    Q7ProductInfo_KVX_Base(uint32_t modelCode, uint32_t oem, const Q7String& name);
};

}  // namespace Morv
