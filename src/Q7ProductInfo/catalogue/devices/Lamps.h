// Lamp families 960000, 2490000 and 2630000.
#pragma once

#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// A lamp family: the category with vendor 1 and the family code, then the model code. No lamp
// re-derives a capability after loading, and the families keep the category's clone.
#define Q7_LAMP_FAMILY(Name, Code)                                                                   \
    class Name : public Q7ProductInfo_LampDevice {                                                    \
    public:                                                                                           \
        static constexpr uint32_t familyCode = Code;                                                  \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,           \
             const CameraDescriptor& descriptor);                                                     \
    }

Q7_LAMP_FAMILY(Q7ProductInfo_Family960000, 960000);
Q7_LAMP_FAMILY(Q7ProductInfo_Family2490000, 2490000);
Q7_LAMP_FAMILY(Q7ProductInfo_Family2630000, 2630000);

#undef Q7_LAMP_FAMILY

}  // namespace Morv
