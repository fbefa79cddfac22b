// Network-recorder families 2250000, 380000, 650000 and 270000, and the post-load fix-ups
// adjustCapsAfterLoad380000 and adjustCapsAfterLoad270000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

namespace catalogue {
// Touches only an empty address list and, for OEM 540, a zero search version, so other loaded
// values stay.
void adjustCapsAfterLoad380000(Q7ProductInfo_NVR& d);
// Acts on models 270001 and 270002 only.
void adjustCapsAfterLoad270000(Q7ProductInfo_NVR& d);
}  // namespace catalogue

class Q7ProductInfo_Family2250000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2250000;
    // networkAlarmIn must match the value the model gives its channel helper, which sets the
    // number of inputs.
    Q7ProductInfo_Family2250000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool networkAlarmIn);
};

class Q7ProductInfo_Family380000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 380000;
    Q7ProductInfo_Family380000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    // Ties the fix-up to this class, so that derived models need no code of their own for it.
    Q7_CAPS_FIXUP(Q7ProductInfo_NVR, catalogue::adjustCapsAfterLoad380000)
};

class Q7ProductInfo_Family650000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 650000;
    // Leaves the channel counts to the models.
    Q7ProductInfo_Family650000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool networkAlarmIn);
};

class Q7ProductInfo_Family270000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 270000;
    Q7ProductInfo_Family270000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_NVR, catalogue::adjustCapsAfterLoad270000)
};

}  // namespace Morv
