// Switch families 900000 and 2160000.
#pragma once

#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family900000 : public Q7ProductInfo_Switch {
public:
    static constexpr uint32_t familyCode = 900000;
    Q7ProductInfo_Family900000(uint32_t modelCode, uint32_t oem, const Q7String& name);
};

// Sets nothing of its own: its model builds the category with the family code.
class Q7ProductInfo_Family2160000 : public Q7ProductInfo_Switch {
public:
    static constexpr uint32_t familyCode = 2160000;
    using Q7ProductInfo_Switch::Q7ProductInfo_Switch;
};

}  // namespace Morv
