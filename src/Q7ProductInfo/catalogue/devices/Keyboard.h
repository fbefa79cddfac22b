// Keyboard family 80000 and its two models.
#pragma once

#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family80000 : public Q7ProductInfo_Keyboard {
public:
    static constexpr uint32_t familyCode = 80000;
    Q7ProductInfo_Family80000(uint32_t modelCode, uint32_t oem, const Q7String& name);

    // A model 80001 stored with upgrade type 0 or without the debug log takes the family's
    // values; other stored values stay.
    static void adjustCapsAfterLoad(Q7ProductInfo_Family80000& keyboard);
    Q7_CAPS_FIXUP(Q7ProductInfo_Keyboard, adjustCapsAfterLoad)
};

}  // namespace Morv
