// Network-recorder families 2880000 and 2881000 with their builder buildCommonCaps2880000, the
// two count classes of 2881000 without codes of their own, and the post-load fix-up
// adjustCapsAfterLoad2880000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

namespace catalogue {
void buildCommonCaps2880000(Q7ProductInfo_NVR& d, uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                            bool variant);
// After every load: software version "8.8.0" has no privacy-zone information; hardware version
// "0.0" is no version.
void adjustCapsAfterLoad2880000(Q7ProductInfo_NVR& d);
}  // namespace catalogue

#define Q7_FAMILY_2880000(Name, Base)                                                                      \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name, bool variant); \
        Q7_CAPS_FIXUP(Base, catalogue::adjustCapsAfterLoad2880000)                                         \
    }

// The family step of model 2880001.
Q7_FAMILY_2880000(Q7ProductInfo_Family2880000, Q7ProductInfo_NVR);
Q7_FAMILY_2880000(Q7ProductInfo_Family2881000, Q7ProductInfo_NVR);

#undef Q7_FAMILY_2880000

// The count classes of 2881000: their readers are the family's.
class Q7ProductInfo_Family2881000A : public Q7ProductInfo_Family2881000 {
public:
    Q7ProductInfo_Family2881000A(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                 bool variant);
};

class Q7ProductInfo_Family2881000B : public Q7ProductInfo_Family2881000 {
public:
    Q7ProductInfo_Family2881000B(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                 bool variant);
};

}  // namespace Morv
